// text_window: draws lines of text in the client's own window on the real device of this build,
// frame after frame, for a test that reads the screen back (text_window_test.py).
//
//   text_window [--seconds N] LINE...
//     LINE is X,Y,SCALE,ALIGN,HEX: a TextLine at (X, Y) in scene units, ALIGN left or centre, its
//     text as hexadecimal byte pairs, so that every byte crosses a command line of either system
//     unchanged (wine rebuilds a Windows command line from the arguments).
// The glyph sheet and the other pictures come from image/ in the current folder, as the client's
// do. Each frame is cleared to red, green and blue 20, as the client's are. Prints "text_window:
// glyph sheet loaded" or "text_window: no glyph sheet" once the first frame is presented. Ends
// with 0 when the window is closed, 1 when the window or the device cannot be made, 2 on a wrong
// command line, 3 when the window was not closed within N seconds (default 60).
#include "client/graphics/DeviceState.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/RenderFrame.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/graphics/TextDrawing.h"
#include "client/graphics/Textures.h"
#include "platform/Window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t CLEAR_COLOUR = 0x00141414;
constexpr int EXIT_NO_DEVICE = 1;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_NOT_CLOSED = 3;
constexpr int DEFAULT_SECONDS = 60;

struct ShownLine {
    std::string text; // owns the bytes that line.text views
    TextLine line;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool DecodeHex(const char* hex, std::string* bytes) {
    std::size_t length = std::strlen(hex);
    if (length % 2 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < length; i += 2) {
        int high = HexDigit(hex[i]);
        int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes->push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

// X,Y,SCALE,ALIGN,HEX into shown; false when any field is missing or malformed.
bool ParseLine(const char* argument, ShownLine* shown) {
    char* end = nullptr;
    float numbers[3] = {};
    const char* field = argument;
    for (float& number : numbers) {
        number = std::strtof(field, &end);
        if (end == field || *end != ',') {
            return false;
        }
        field = end + 1;
    }
    TextAlign align = TextAlign::LEFT;
    if (std::strncmp(field, "left,", 5) == 0) {
        field += 5;
    } else if (std::strncmp(field, "centre,", 7) == 0) {
        align = TextAlign::CENTRE;
        field += 7;
    } else {
        return false;
    }
    if (!DecodeHex(field, &shown->text)) {
        return false;
    }
    shown->line =
        TextLine{.text = {}, .x = numbers[0], .y = numbers[1], .scale = numbers[2], .align = align};
    return numbers[2] > 0.0F;
}

// False once the window's quit message was taken.
bool PumpMessages() {
    WndMessage message;
    while (WndPeekMessage(&message, WindowHandle{}, 0, 0, WND_PEEK_REMOVE)) {
        if (message.message == WND_MSG_QUIT) {
            return false;
        }
        WndTranslateMessage(message);
        WndDispatchMessage(message);
    }
    return true;
}

void DrawFrame(DeviceState& device, const std::vector<ShownLine>& lines) {
    device.d3dDevice->Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, CLEAR_COLOUR, 1.0F,
                            0);
    device.d3dDevice->BeginScene();
    SetFrameStates(device);
    for (const ShownLine& shown : lines) {
        DrawTextLine(*device.d3dDevice, device, shown.line);
    }
    device.d3dDevice->SetRenderState(GfxRenderState::RS_ALPHATESTENABLE, GFX_FALSE);
    device.d3dDevice->EndScene();
    device.d3dDevice->Present(nullptr, nullptr, WindowHandle{}, nullptr);
}

int Usage() {
    std::fputs("usage: text_window [--seconds N] X,Y,SCALE,left|centre,HEX...\n", stderr);
    return EXIT_USAGE;
}

// Frames until the window closes or the time is up.
int ShowLines(std::vector<ShownLine>& lines, int seconds) {
    WindowState window;
    DeviceState device;
    if (!CreateMainWindow(window, window.windowWidth, window.windowHeight) ||
        !SelectRenderer(device, window.mainWindow)) {
        std::fputs("text_window: the window or the graphics device cannot be made\n", stderr);
        return EXIT_NO_DEVICE;
    }
    SetUpScene(device);
    for (ShownLine& shown : lines) {
        shown.line.text = shown.text; // the strings stay where they are from here on
    }
    bool sheet = FindTexture(device.textures, "font") != nullptr;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool announced = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!PumpMessages()) {
            ReleaseGraphics(device);
            return 0;
        }
        DrawFrame(device, lines);
        if (!announced) {
            std::printf("text_window: %s\n", sheet ? "glyph sheet loaded" : "no glyph sheet");
            std::fflush(stdout);
            announced = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "text_window: the window was not closed within %d s\n", seconds);
    ReleaseGraphics(device);
    return EXIT_NOT_CLOSED;
}

} // namespace

int main(int argc, char** argv) {
    int seconds = DEFAULT_SECONDS;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--seconds") == 0) {
        seconds = std::atoi(argv[2]);
        first = 3;
    }
    std::vector<ShownLine> lines;
    for (int i = first; i < argc; ++i) {
        ShownLine shown;
        if (!ParseLine(argv[i], &shown)) {
            return Usage();
        }
        lines.push_back(shown);
    }
    if (lines.empty() || seconds <= 0) {
        return Usage();
    }
    return ShowLines(lines, seconds);
}
