#pragma once
// What the seed programs of the fuzz targets share: each writes its seed corpus, a few small
// files made by code, into the folder given as its argument.
//   <program> FOLDER

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using SeedFile = std::pair<std::string, std::vector<std::uint8_t>>; // file name, contents

// The whole of a seed program's main: writes the seeds into argv[1]; the exit status (2 for a
// wrong command line, 1 when a file cannot be written).
int WriteSeedFiles(int argc, char** argv, const std::vector<SeedFile>& seeds);
