// screen_watch: sends a key press through XTEST and watches sample points of screen rectangles on
// X displays, every period, reporting each change with its time since the press. The latency
// figures (bench/client/latency_figures.py) drive it; it knows nothing of what the pixels show.
//
// Commands on standard input, one a line; the answers on standard output, one a line:
//   region DISPLAY X Y W H   a rectangle of DISPLAY's root window to read; answers "ok INDEX"
//   point X Y                a sample point, relative to every region's top-left corner; "ok"
//   read                     reads every region once: "base R RRGGBB..." for each, in order
//   press R KEYSYM HOLD_MS LIMIT_MS PERIOD_US
//                            reads every region as read does, sends KEYSYM down on region
//                            R's display, up HOLD_MS later, and reads every region each PERIOD_US
//                            until LIMIT_MS have passed or a line "stop" arrives; each read whose
//                            samples differ from the region's last ones gives "change R T_US
//                            BEFORE_US RRGGBB...", T_US the microseconds from the key going down
//                            to the end of that read, BEFORE_US to the end of the region's read
//                            before it (the change came in between). Each display is read by a
//                            thread of its own. Last "end READS MAX_GAP_US
//                            SLOW_GAPS MAX_READ_US": the fewest reads of a region, the longest time
//                            between two reads of one region, how many such times were over 2 ms,
//                            and the longest single read.
//   stop                     outside a watch (it came as the watch reached its limit): nothing
//   quit                     ends the program (so does the end of standard input)
// A command that cannot be carried out answers "error TEXT"; the program goes on.
//
// The rectangles are read with MIT-SHM (XShmGetImage), which copies the pixels into shared memory
// in one round trip: a 310 x 600 rectangle takes well under a millisecond.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A gap between two reads of a region longer than this is counted: the figures promise a read at
// least this often.
constexpr std::chrono::microseconds SLOW_GAP{2000};

// Lines of standard input, read as they come; the watch loop looks for "stop" between reads
// without waiting.
class LineInput {
  public:
    // The next whole line, waiting for it; nullopt at the end of the input.
    std::optional<std::string> Next() {
        while (pending.find('\n') == std::string::npos && !ended) {
            Fill(-1);
        }
        const auto end = pending.find('\n');
        if (end == std::string::npos) {
            return std::nullopt;
        }
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        return line;
    }
    // Whether the next line, once one has arrived within waitMs, is `line`; it is taken then.
    bool TakeIf(const std::string& line, int waitMs) {
        if (pending.find('\n') == std::string::npos) {
            Fill(waitMs);
        } else if (pending.rfind(line + "\n", 0) != 0) {
            // Another command waits for the watch to end: no busy loop meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
            return false;
        }
        if (pending.rfind(line + "\n", 0) != 0) {
            return false;
        }
        pending.erase(0, line.size() + 1);
        return true;
    }
    // Whether the input has ended with no whole line left.
    bool Ended() const { return ended && pending.find('\n') == std::string::npos; }

  private:
    // Reads what has arrived, waiting at most timeoutMs (-1: until something comes).
    void Fill(int timeoutMs) {
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        if (ended || poll(&ready, 1, timeoutMs) <= 0) {
            return;
        }
        char buffer[4096];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            ended = true;
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
    }

    std::string pending;
    bool ended = false;
};

// One X display, opened once for every region on it: one connection to read it, used by its
// reading thread during a watch, and one to send keys from the main thread.
struct Screen {
    Display* display = nullptr;
    Display* keys = nullptr;
    ~Screen() {
        for (Display* connection : {display, keys}) {
            if (connection != nullptr) {
                XCloseDisplay(connection);
            }
        }
    }
};

// A rectangle of a display's root window and the shared-memory image it is read into.
struct Region {
    Screen* screen = nullptr;
    int x = 0;
    int y = 0;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    std::string last; // the samples of the last read, as printed
    long reads = 0;
    Clock::time_point lastRead{};   // when the last read's pixels were in hand
    Clock::time_point readBefore{}; // the same of the read before it
    std::int64_t maxGapUs = 0;
    long slowGaps = 0;          // gaps between two reads over SLOW_GAP
    std::int64_t maxReadUs = 0; // the longest read, from the request to the copied pixels

    ~Region() {
        if (image != nullptr) {
            XShmDetach(screen->display, &segment);
            XDestroyImage(image);
            shmdt(segment.shmaddr);
        }
    }
};

struct Watch {
    std::map<std::string, std::unique_ptr<Screen>> screens;
    std::vector<std::unique_ptr<Region>> regions;
    std::vector<std::pair<int, int>> points;
};

// Prints one answer line whole; the reading threads of a watch answer side by side.
void Answer(const std::string& line) {
    static std::mutex output;
    const std::lock_guard<std::mutex> hold(output);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

Screen* OpenScreen(Watch& watch, const std::string& name, std::string& error) {
    auto& screen = watch.screens[name];
    if (!screen) {
        auto opened = std::make_unique<Screen>();
        opened->display = XOpenDisplay(name.c_str());
        opened->keys = XOpenDisplay(name.c_str());
        if (opened->display == nullptr || opened->keys == nullptr) {
            watch.screens.erase(name);
            error = "cannot open display " + name;
            return nullptr;
        }
        int eventBase = 0;
        int errorBase = 0;
        int major = 0;
        int minor = 0;
        if (XShmQueryExtension(opened->display) == 0 ||
            XTestQueryExtension(opened->display, &eventBase, &errorBase, &major, &minor) == 0) {
            watch.screens.erase(name);
            error = "display " + name + " lacks MIT-SHM or XTEST";
            return nullptr;
        }
        screen = std::move(opened);
    }
    return screen.get();
}

// Adds a region of the display: the shared-memory image of its size, attached to the X server.
bool AddRegion(Watch& watch, const std::string& name, int x, int y, int width, int height,
               std::string& error) {
    Screen* screen = OpenScreen(watch, name, error);
    if (screen == nullptr) {
        return false;
    }
    Display* display = screen->display;
    const int number = XDefaultScreen(display);
    auto region = std::make_unique<Region>();
    region->screen = screen;
    region->x = x;
    region->y = y;
    XImage* image = XShmCreateImage(display, XDefaultVisual(display, number),
                                    static_cast<unsigned>(XDefaultDepth(display, number)), ZPixmap,
                                    nullptr, &region->segment, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height));
    if (image == nullptr || image->bits_per_pixel != 32 || image->red_mask != 0xff0000 ||
        image->green_mask != 0xff00 || image->blue_mask != 0xff) {
        if (image != nullptr) {
            XDestroyImage(image);
        }
        error = "display " + name + " has no 32-bit RGB image format";
        return false;
    }
    const auto bytes =
        static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(image->height);
    region->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (region->segment.shmid < 0) {
        XDestroyImage(image);
        error = "no shared memory segment";
        return false;
    }
    region->segment.shmaddr = static_cast<char*>(shmat(region->segment.shmid, nullptr, 0));
    image->data = region->segment.shmaddr;
    region->segment.readOnly = False;
    const bool attached = XShmAttach(display, &region->segment) != 0;
    XSync(display, False);
    // Marked for removal now, the segment goes once both this program and the X server let go.
    shmctl(region->segment.shmid, IPC_RMID, nullptr);
    region->image = image;
    if (!attached) {
        error = "the X server did not attach the shared memory";
        return false;
    }
    watch.regions.push_back(std::move(region));
    return true;
}

// Reads the region once; whether its samples differ from the last read's (the first read counts
// as a change). A read is timed when its pixels are in hand: the X server answers a request only
// once it is done with the ones before it (a frame being put on the screen), so a request made
// earlier may still show what is on the screen later.
bool ReadRegion(Region& region, const std::vector<std::pair<int, int>>& points) {
    const auto requested = Clock::now();
    XShmGetImage(region.screen->display, XDefaultRootWindow(region.screen->display), region.image,
                 region.x, region.y, XAllPlanes());
    const auto readAt = Clock::now();
    region.maxReadUs = std::max<std::int64_t>(
        region.maxReadUs,
        std::chrono::duration_cast<std::chrono::microseconds>(readAt - requested).count());
    if (region.reads > 0) {
        const auto gap =
            std::chrono::duration_cast<std::chrono::microseconds>(readAt - region.lastRead);
        region.maxGapUs = std::max<std::int64_t>(region.maxGapUs, gap.count());
        region.slowGaps += gap > SLOW_GAP ? 1 : 0;
    }
    region.readBefore = region.reads > 0 ? region.lastRead : readAt;
    region.lastRead = readAt;
    region.reads++;
    std::string samples;
    samples.reserve(points.size() * 6);
    char text[8];
    for (const auto& [px, py] : points) {
        unsigned long pixel = 0;
        if (px >= 0 && py >= 0 && px < region.image->width && py < region.image->height) {
            const char* row =
                region.image->data + static_cast<std::ptrdiff_t>(py) * region.image->bytes_per_line;
            std::uint32_t value = 0;
            std::memcpy(&value, row + static_cast<std::ptrdiff_t>(px) * 4, sizeof value);
            pixel = value & 0xffffffU;
        }
        std::snprintf(text, sizeof text, "%06lx", pixel);
        samples += text;
    }
    const bool changed = region.reads == 1 || samples != region.last;
    region.last = std::move(samples);
    return changed;
}

std::int64_t MicrosecondsSince(Clock::time_point start, Clock::time_point now) {
    return std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
}

bool SendKey(Display* display, KeyCode code, bool down) {
    const bool sent = XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime) != 0;
    XFlush(display);
    return sent;
}

// Reads every region once, as the first read of a watch, and prints its samples.
void ReadAll(Watch& watch) {
    for (std::size_t index = 0; index < watch.regions.size(); ++index) {
        Region& region = *watch.regions[index];
        region.reads = 0;
        region.maxGapUs = 0;
        region.slowGaps = 0;
        region.maxReadUs = 0;
        ReadRegion(region, watch.points);
        Answer("base " + std::to_string(index) + " " + region.last);
    }
}

// The reads of one display's regions during a watch, each period until the limit or the stop, and
// their changes answered.
void WatchScreen(Watch& watch, Screen& screen, const std::atomic<bool>& stopped,
                 Clock::time_point pressed, Clock::time_point limit,
                 std::chrono::microseconds period) {
    auto next = pressed;
    while (!stopped && Clock::now() < limit) {
        for (std::size_t index = 0; index < watch.regions.size(); ++index) {
            Region& region = *watch.regions[index];
            if (region.screen == &screen && ReadRegion(region, watch.points)) {
                Answer("change " + std::to_string(index) + " " +
                       std::to_string(MicrosecondsSince(pressed, region.lastRead)) + " " +
                       std::to_string(MicrosecondsSince(pressed, region.readBefore)) + " " +
                       region.last);
            }
        }
        // The next read on the period's grid; a read that came late starts the grid again.
        next += period;
        const auto now = Clock::now();
        if (next < now) {
            next = now;
        }
        std::this_thread::sleep_until(next);
    }
}

// One press and its watch, as the header describes.
void Press(Watch& watch, LineInput& input, std::istringstream& words) {
    std::size_t keyRegion = 0;
    std::string keyName;
    long holdMs = 0;
    long limitMs = 0;
    long periodUs = 0;
    if (!(words >> keyRegion >> keyName >> holdMs >> limitMs >> periodUs) ||
        keyRegion >= watch.regions.size() || periodUs <= 0 || watch.points.empty()) {
        Answer("error press R KEYSYM HOLD_MS LIMIT_MS PERIOD_US, after a region and a point");
        return;
    }
    Display* keyDisplay = watch.regions[keyRegion]->screen->keys;
    const KeySym symbol = XStringToKeysym(keyName.c_str());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(keyDisplay, symbol);
    if (code == 0) {
        Answer("error no key " + keyName + " on that display");
        return;
    }
    ReadAll(watch);
    const auto pressed = Clock::now();
    SendKey(keyDisplay, code, true);
    const auto release = pressed + std::chrono::milliseconds(holdMs);
    const auto limit = pressed + std::chrono::milliseconds(limitMs);
    std::atomic<bool> stopped = false;
    // One reading thread per display, so that one X server busy with a frame holds up the reads
    // of its own regions only.
    std::vector<std::thread> readers;
    for (const auto& [name, screen] : watch.screens) {
        readers.emplace_back([&watch, &stopped, screen = screen.get(), pressed, limit, periodUs] {
            WatchScreen(watch, *screen, stopped, pressed, limit,
                        std::chrono::microseconds(periodUs));
        });
    }
    bool held = true;
    while (!stopped && Clock::now() < limit) {
        if (held && Clock::now() >= release) {
            SendKey(keyDisplay, code, false);
            held = false;
        }
        stopped = input.TakeIf("stop", 1) || input.Ended();
    }
    stopped = true;
    for (auto& reader : readers) {
        reader.join();
    }
    if (held) {
        SendKey(keyDisplay, code, false);
    }
    std::int64_t maxGapUs = 0;
    long reads = watch.regions.empty() ? 0 : watch.regions.front()->reads;
    long slowGaps = 0;
    std::int64_t maxReadUs = 0;
    for (const auto& region : watch.regions) {
        maxGapUs = std::max(maxGapUs, region->maxGapUs);
        maxReadUs = std::max(maxReadUs, region->maxReadUs);
        reads = std::min(reads, region->reads);
        slowGaps += region->slowGaps;
    }
    Answer("end " + std::to_string(reads) + " " + std::to_string(maxGapUs) + " " +
           std::to_string(slowGaps) + " " + std::to_string(maxReadUs));
}

void Run(Watch& watch, LineInput& input) {
    while (auto line = input.Next()) {
        std::istringstream words(*line);
        std::string command;
        words >> command;
        if (command == "quit") {
            return;
        }
        if (command == "region") {
            std::string name;
            int x = 0;
            int y = 0;
            int width = 0;
            int height = 0;
            std::string error;
            if (!(words >> name >> x >> y >> width >> height) || width <= 0 || height <= 0) {
                Answer("error region DISPLAY X Y W H");
            } else if (!AddRegion(watch, name, x, y, width, height, error)) {
                Answer("error " + error);
            } else {
                Answer("ok " + std::to_string(watch.regions.size() - 1));
            }
        } else if (command == "point") {
            int x = 0;
            int y = 0;
            if (words >> x >> y) {
                watch.points.emplace_back(x, y);
                Answer("ok");
            } else {
                Answer("error point X Y");
            }
        } else if (command == "read") {
            ReadAll(watch);
        } else if (command == "press") {
            Press(watch, input, words);
        } else if (command == "stop") {
            // It came after its watch had reached its limit: nothing to stop.
        } else if (!command.empty()) {
            Answer("error unknown command " + command);
        }
    }
}

} // namespace

int main() {
    Watch watch;
    LineInput input;
    Run(watch, input);
    // The regions detach their memory through their screens' connections: they go first.
    watch.regions.clear();
    watch.screens.clear();
    return 0;
}
