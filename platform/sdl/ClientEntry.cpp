// The client's entry point on POSIX systems.
#include "platform/ProgramEntry.h"

int main() {
    return ClientMain();
}
