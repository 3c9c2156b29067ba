#pragma once
// Starts every input test from the state of a fresh process: a default script, an empty record,
// both key states all up, and no device left open.

#include "client/input/InputDevices.h"
#include "client/input/KeyDispatch.h"
#include "platform/fake/ScriptedInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

constexpr ModuleHandle TEST_MODULE{11};
constexpr WindowHandle TEST_WINDOW{7};

class InputFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ReleaseInput();
        ResetScriptedInput();
        std::fill(std::begin(keyState), std::end(keyState), std::uint8_t{0});
        std::fill(std::begin(prevKeyState), std::end(prevKeyState), std::uint8_t{0});
    }

    void TearDown() override { ReleaseInput(); }
};
