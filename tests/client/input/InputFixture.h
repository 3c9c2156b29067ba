#pragma once
// Starts every input test from the state of a fresh run: a default script, an empty record, a
// fresh InputState (both key states all up, no action bound), and no device left open.

#include "client/input/InputDevices.h"
#include "client/input/KeyDispatch.h"
#include "platform/fake/ScriptedInput.h"

#include <gtest/gtest.h>

constexpr ModuleHandle TEST_MODULE{11};
constexpr WindowHandle TEST_WINDOW{7};

class InputFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ReleaseInput(input);
        ResetScriptedInput();
        input = InputState{};
    }

    void TearDown() override { ReleaseInput(input); }

    InputState input;
};
