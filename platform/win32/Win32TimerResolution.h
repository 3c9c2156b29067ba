#pragma once
// The 1 ms timer resolution that each program holds on Windows for its whole life. At the
// system's default resolution (about 15.6 ms) a sleep lasts until one of its ticks: the 15 ms
// pauses of the frame loop and the network thread and the server's 16 ms relay pause would each
// last 15.6 to 31.2 ms.
//
// Held by the client from the start of WinMain to its return (WinMainEntry.cpp) and by each console
// program, server.exe and bot.exe, from before its main to after it (Win32ConsoleProgram.cpp). A
// process that ends without giving it back (EndProcessNow, a closed console) loses its request
// with its end.

// Asks for the resolution when made and gives it back when destroyed.
class TimerResolution {
  public:
    TimerResolution();
    ~TimerResolution();
    TimerResolution(const TimerResolution&) = delete;
    TimerResolution& operator=(const TimerResolution&) = delete;

  private:
    bool held = false;
};
