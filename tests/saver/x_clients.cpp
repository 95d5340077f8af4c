// Lists the X server's clients but its own, one line each: the client's
// resource base, its process id (-1 where the server knows none) and its
// counts of windows, pixmaps, GCs and colormaps, as
//   0x200000 1234 WINDOW 1 PIXMAP 0 GC 1 COLORMAP 0
// for a test written in another language, which has no X-Resource of its own.
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "x_resources.h"

#include <X11/Xlib.h>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_clients: cannot open the display\n");
        return 1;
    }
    const std::vector<XClient> clients = xClients(display);
    if (clients.empty()) {
        std::fprintf(stderr, "x_clients: the server's X-Resource extension lists no client\n");
        return 1;
    }
    for (const XClient& client : clients) {
        if (client.pid == getpid()) continue;
        std::printf("%#lx %d", client.base, client.pid);
        for (const char* type : resourceTypes) {
            const auto found = client.resources.find(type);
            if (found != client.resources.end()) std::printf(" %s %u", type, found->second);
        }
        std::printf("\n");
    }
    XCloseDisplay(display);
    return 0;
}
