#pragma once
// What the image tests share beyond the fixture files: a folder per test case and loading a
// fixture through a real file.

#include "client/image/BMPImg.h"
#include "tests/support/BmpWriter.h"

#include <filesystem>
#include <string>

// The folder of the running test case under the current directory (the test folder of the
// build), created when missing, so that parallel test processes and builds never share files.
std::filesystem::path FixtureDir();

// Writes bytes to name in the test case's folder and loads that file into image.
int LoadBytes(BMPImg& image, const Bytes& bytes, const std::string& name = "fixture.bmp");

// The loaded picture's pixels, GetWidth × GetHeight × bytes per pixel of them.
Bytes PixelsOf(BMPImg& image);
