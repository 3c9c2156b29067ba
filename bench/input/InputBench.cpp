// What reading the keys costs each frame: the dispatch over the 256 scan codes with the game's
// bindings, and the translation of SDL's keyboard state into scan codes. No window is needed:
// without a keyboard device the dispatch sees every key up, which is its usual frame.
#include "client/input/Controls.h"
#include "client/input/KeyDispatch.h"
#include "platform/InputDevice.h"
#include "platform/sdl/SdlScanCodes.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

void Nothing(InputState& /*input*/) {}

// One frame's dispatch with the four arrows bound and, as in most frames, nothing pressed.
void BM_DispatchKeysNothingPressed(benchmark::State& state) {
    InputState input;
    input.onKeyPress[SCAN_LEFT] = Nothing;
    input.onKeyPress[SCAN_RIGHT] = Nothing;
    input.onKeyPress[SCAN_UP] = Nothing;
    input.onKeyPress[SCAN_DOWN] = Nothing;
    for (auto _ : state) {
        DispatchKeys(input);
        benchmark::DoNotOptimize(input.prevKeyState);
    }
}
BENCHMARK(BM_DispatchKeysNothingPressed);

// SDL's full keyboard state (512 entries) into the 256-byte state, with the given number of keys
// down.
void BM_TranslateSdlKeys(benchmark::State& state) {
    std::array<std::uint8_t, 512> sdlKeys{};
    for (std::int64_t key = 0; key < state.range(0); ++key) {
        sdlKeys[static_cast<std::size_t>(4 + key)] = 1; // from SDL's A onwards
    }
    std::array<std::uint8_t, KEYBOARD_STATE_BYTES> keys{};
    for (auto _ : state) {
        TranslateSdlKeys(sdlKeys.data(), static_cast<int>(sdlKeys.size()), keys.data());
        benchmark::DoNotOptimize(keys);
    }
}
BENCHMARK(BM_TranslateSdlKeys)->Arg(0)->Arg(4);

} // namespace
BENCHMARK_MAIN();
