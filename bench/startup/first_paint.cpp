// Starts a program on the X display in $DISPLAY and reports, from outside the program, when its
// first top-level window was mapped and when that window first showed painted content, then its
// memory a fixed time after the start. The same method serves any X11 program, so two programs
// are measured alike.
//
//   first_paint [--hold SECONDS] [--timeout SECONDS] -- PROGRAM [ARGS...]
//
// Prints one line of key=value pairs:
//   mapped_ms  exec to the MapNotify of the program's first top-level window
//   painted_ms exec to the first moment that window's pixels are not all one colour
//   cpu_ms     CPU time of all the program's threads up to that moment (schedstat)
//   hwm_kib    peak resident memory (VmHWM) at --hold seconds after exec (default 2)
//   rss_kib, pss_kib  resident and proportional memory at that moment
//   anon_kib   private anonymous memory at that moment (RssAnon: heap, stacks, relocated data;
//              what the program itself costs, with no shared library pages)
//
// "Painted" is detected with the DAMAGE extension: every drawing into a new top-level window
// (shared-memory images, XRender, core drawing) reports damage, and after each report the
// window's contents are read back and checked. Nothing polls: the X connection is waited on.
// The window is not read back when it is mapped, only after drawing is reported: the server
// answers one client at a time, and reading a whole window while the program draws its first
// frame held that frame back by 5 to 35 ms (more for a larger window), which timed the probe,
// not the program.
//
// Build: g++ -O2 -std=c++20 first_paint.cpp -o first_paint -lX11 -lXdamage
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

double now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

int ignore_x_errors(Display*, XErrorEvent*) {
    return 0;  // windows come and go while we look at them
}

// CPU time of every thread of the process, in milliseconds (nanosecond counters).
double cpu_ms(pid_t pid) {
    double total = 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return -1;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream in(dir + "/" + e->d_name + "/schedstat");
        unsigned long long ns = 0;
        if (in >> ns) total += static_cast<double>(ns) / 1e6;
    }
    closedir(d);
    return total;
}

long status_kib(pid_t pid, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') {
            return std::strtol(line.c_str() + n + 1, nullptr, 10);
        }
    }
    return -1;
}

long pss_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Pss:", 0) == 0) return std::strtol(line.c_str() + 4, nullptr, 10);
    }
    return -1;
}

std::optional<long> window_pid(Display* dpy, Window w) {
    static const Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) != Success ||
        !data) {
        return std::nullopt;
    }
    std::optional<long> pid;
    if (count == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
    XFree(data);
    return pid;
}

// Whether the window's pixels hold more than one colour (a window nobody drew into shows the
// root window's plain background through it).
bool painted(Display* dpy, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable || a.width < 2 ||
        a.height < 2) {
        return false;
    }
    XImage* img = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img) return false;
    const unsigned long first = XGetPixel(img, 0, 0);
    long differing = 0;
    for (int y = 0; y < a.height; ++y) {
        if (img->bits_per_pixel == 32) {
            const auto* row = reinterpret_cast<const uint32_t*>(img->data + y * img->bytes_per_line);
            for (int x = 0; x < a.width; ++x) differing += (row[x] & 0xffffff) != (first & 0xffffff);
        } else {
            for (int x = 0; x < a.width; ++x) differing += XGetPixel(img, x, y) != first;
        }
    }
    XDestroyImage(img);
    // A border or a single line is not yet a painted window: ask for 1 % of the pixels.
    return differing * 100 >= static_cast<long>(a.width) * a.height;
}

void usage() {
    std::fputs("usage: first_paint [--hold SECONDS] [--timeout SECONDS] -- PROGRAM [ARGS...]\n",
               stderr);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    double hold_s = 2.0, timeout_s = 20.0;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--hold" && i + 1 < argc) {
            hold_s = std::atof(argv[++i]);
        } else if (a == "--timeout" && i + 1 < argc) {
            timeout_s = std::atof(argv[++i]);
        } else {
            usage();
        }
    }
    if (i >= argc) usage();

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fputs("first_paint: cannot open display\n", stderr);
        return 1;
    }
    XSetErrorHandler(ignore_x_errors);
    int damage_event = 0, damage_error = 0;
    if (!XDamageQueryExtension(dpy, &damage_event, &damage_error)) {
        std::fputs("first_paint: the X server has no DAMAGE extension\n", stderr);
        return 1;
    }
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);
    fcntl(ConnectionNumber(dpy), F_SETFD, FD_CLOEXEC);

    const double t0 = now_ms();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[i], argv + i);
        std::perror("first_paint: exec");
        _exit(127);
    }
    if (pid < 0) return 1;

    std::set<Window> created;  // top-level windows created since the start
    std::set<Window> drawn_unmapped;  // drawing was reported before the window was mapped
    std::map<Window, double> mapped;
    double mapped_ms = -1, painted_ms = -1, painted_cpu = -1;
    auto check = [&](Window w) {
        if (painted_ms >= 0 || !mapped.count(w)) return;
        if (const auto owner = window_pid(dpy, w); owner && *owner != pid) return;
        // The moment is taken before reading the pixels back, which itself takes a while.
        const double at = now_ms() - t0;
        const double cpu = cpu_ms(pid);
        if (painted(dpy, w)) {
            painted_ms = at;
            painted_cpu = cpu;
        }
    };

    const double deadline = t0 + timeout_s * 1e3;
    bool exited = false;
    while (painted_ms < 0 && now_ms() < deadline) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == CreateNotify && ev.xcreatewindow.parent == root &&
                !ev.xcreatewindow.override_redirect) {
                const Window w = ev.xcreatewindow.window;
                created.insert(w);
                // Watch for drawing before the window is even mapped, so none is missed.
                XDamageCreate(dpy, w, XDamageReportNonEmpty);
            } else if (ev.type == MapNotify && created.count(ev.xmap.window) &&
                       !ev.xmap.override_redirect) {
                const Window w = ev.xmap.window;
                if (const auto owner = window_pid(dpy, w); owner && *owner != pid) continue;
                mapped[w] = now_ms() - t0;
                if (mapped_ms < 0) mapped_ms = mapped[w];
                if (drawn_unmapped.count(w)) check(w);
            } else if (ev.type == damage_event + XDamageNotify) {
                const auto* d = reinterpret_cast<XDamageNotifyEvent*>(&ev);
                XDamageSubtract(dpy, d->damage, None, None);
                if (!mapped.count(d->drawable)) drawn_unmapped.insert(d->drawable);
                check(d->drawable);
            }
        }
        if (painted_ms >= 0) break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, 20);
    }

    long hwm = -1, rss = -1, pss = -1, anon = -1;
    if (!exited) {
        const double until = t0 + hold_s * 1e3;
        while (now_ms() < until) usleep(static_cast<useconds_t>((until - now_ms()) * 1e3) + 1);
        hwm = status_kib(pid, "VmHWM");
        rss = status_kib(pid, "VmRSS");
        anon = status_kib(pid, "RssAnon");
        pss = pss_kib(pid);
        kill(pid, SIGTERM);
        for (int tries = 0; tries < 200; ++tries) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                exited = true;
                break;
            }
            usleep(10000);
        }
        if (!exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    std::printf(
        "mapped_ms=%.1f painted_ms=%.1f cpu_ms=%.1f hwm_kib=%ld rss_kib=%ld pss_kib=%ld "
        "anon_kib=%ld\n",
        mapped_ms, painted_ms, painted_cpu, hwm, rss, pss, anon);
    XCloseDisplay(dpy);
    return painted_ms >= 0 ? 0 : 1;
}
