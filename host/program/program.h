#pragma once

#include <functional>

class QApplication;

namespace zentrova {

class AppRoot;
class AppServices;

// What a caller may add to the program's own start-up (the start-up benchmark watches it this way).
struct ProgramHooks {
    // The services exist (built before fonts and theme); the interface root does not yet.
    std::function<void(AppServices&)> servicesBuilt;
    // The fonts are registered, the theme is not applied yet.
    std::function<void(QApplication&)> applicationBuilt;
    // The interface root exists and is about to start.
    std::function<void(AppRoot&)> rootBuilt;
};

// The whole program as `zentrova` runs it: host, services, self-update, every registered screen and the
// interface root. Returns the process's exit status.
int runProgram(int argc, char** argv, ProgramHooks hooks = {});

} // namespace zentrova
