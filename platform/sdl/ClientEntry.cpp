// The client's entry point on POSIX systems.
#include "platform/ProgramEntry.h"

int main(int argc, char** argv) {
    return ClientMain(argc, argv);
}
