// Counts the frames a window shows, from outside the program: every drawing into the window
// reports damage (DAMAGE extension), and damage reports closer together than 2 ms are taken as one
// frame (a frame may be sent in several pieces).
//
//   frame_count WINDOW_ID SECONDS [BUCKET_SECONDS]
//
// Prints: frames=N seconds=S fps=F max_gap_ms=G  (G: the longest time between two frames)
// and, with BUCKET_SECONDS, a second line "buckets=" with the frames in each bucket.
//
// Build: g++ -O2 -std=c++20 frame_count.cpp -o frame_count -lX11 -lXdamage
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fputs("usage: frame_count WINDOW_ID SECONDS [BUCKET_SECONDS]\n", stderr);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const double seconds = std::atof(argv[2]);
    const double bucket = argc == 4 ? std::atof(argv[3]) : 0.0;
    std::vector<long> buckets(bucket > 0 ? static_cast<std::size_t>(seconds / bucket + 0.999) : 0);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 1;
    int damage_event = 0, damage_error = 0;
    if (!XDamageQueryExtension(dpy, &damage_event, &damage_error)) return 1;
    const Damage damage = XDamageCreate(dpy, window, XDamageReportNonEmpty);
    XSync(dpy, False);
    // The creation itself reports the whole window once: drop that.
    while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == damage_event + XDamageNotify) XDamageSubtract(dpy, damage, None, None);
    }

    const double start = now_ms(), end = start + seconds * 1e3;
    double last = -1, max_gap = 0;
    long frames = 0;
    for (double t = now_ms(); t < end; t = now_ms()) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type != damage_event + XDamageNotify) continue;
            XDamageSubtract(dpy, damage, None, None);
            const double at = now_ms();
            if (last >= 0 && at - last < 2.0) continue;
            if (last >= 0) max_gap = std::max(max_gap, at - last);
            last = at;
            ++frames;
            if (!buckets.empty()) {
                const auto i = static_cast<std::size_t>((at - start) / (bucket * 1e3));
                ++buckets[std::min(i, buckets.size() - 1)];
            }
        }
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, static_cast<int>(std::min(50.0, std::max(1.0, end - now_ms()))));
    }
    std::printf("frames=%ld seconds=%.2f fps=%.1f max_gap_ms=%.1f\n", frames, seconds,
                static_cast<double>(frames) / seconds, max_gap);
    if (!buckets.empty()) {
        std::printf("buckets=");
        for (std::size_t i = 0; i < buckets.size(); ++i) std::printf(i ? ",%ld" : "%ld", buckets[i]);
        std::printf("\n");
    }
    XDamageDestroy(dpy, damage);
    XCloseDisplay(dpy);
    return 0;
}
