/*
 * Reads the pause target from the environment once, on first use, and compares each named point
 * against it, but only after armPausePoints has been called. Hits on the matching name are
 * counted, and on the chosen hit the process writes its notice to stderr and then sleeps forever.
 */
#include "pausepoint.h"

#include <QByteArray>
#include <algorithm>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace raspedit {

namespace {

struct PauseTarget
{
    QByteArray name;
    int hit = 1;
    bool active = false;
};

const PauseTarget &target()
{
    static const PauseTarget t = [] {
        PauseTarget r;
        const char *env = std::getenv("RASPEDIT_PAUSE_AT");
        if (!env || !*env)
            return r;
        QByteArray point(env);
        const int at = point.indexOf('@');
        r.name = at < 0 ? point : point.left(at);
        // A missing, zero or unreadable count after '@' means the first hit: "save@0" and "save@x"
        // both give 1.
        r.hit = at < 0 ? 1 : std::max(1, point.mid(at + 1).toInt());
        r.active = true;
        return r;
    }();
    return t;
}

bool g_armed = false;

} // namespace

void armPausePoints() { g_armed = true; }

void pausePoint(const char *name)
{
    if (!g_armed)
        return;
    const PauseTarget &t = target();
    if (!t.active || t.name != name)
        return;
    static int hits = 0;
    if (++hits != t.hit)
        return;
    std::fprintf(stderr, "pause: %s\n", name);
    std::fflush(stderr);
    for (;;)
        QThread::sleep(60);
}

} // namespace raspedit
