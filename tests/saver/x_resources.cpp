#include "x_resources.h"

#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <map>
#include <string>
#include <vector>

const char* const resourceTypes[4] = {"WINDOW", "PIXMAP", "GC", "COLORMAP"};

namespace {

// The process of each client that the server knows one for, by its base.
std::map<XID, int> clientPids(Display* display) {
    XResClientIdSpec everyClient{0, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    std::map<XID, int> pids;
    if (XResQueryClientIds(display, 1, &everyClient, &count, &ids) != Success) return pids;
    for (long i = 0; i < count; ++i) pids[ids[i].spec.client] = XResGetClientPid(&ids[i]);
    XResClientIdsDestroy(count, ids);
    return pids;
}

// Empty when the server does not answer, as for a client gone since the
// list was taken.
std::map<std::string, unsigned> resourcesOf(Display* display, XID base) {
    std::map<std::string, unsigned> resources;
    int types = 0;
    XResType* counted = nullptr;
    // This one gives a non-zero Status on success, as Xlib's calls do.
    if (XResQueryClientResources(display, base, &types, &counted) == 0) return resources;
    for (const char* type : resourceTypes) resources[type] = 0;
    for (int i = 0; i < types; ++i) {
        char* name = XGetAtomName(display, counted[i].resource_type);
        if (name != nullptr && resources.count(name) != 0) resources[name] = counted[i].count;
        if (name != nullptr) XFree(name);
    }
    XFree(counted);
    return resources;
}

// A client may go between the list and the questions about it. The server
// then answers with an error (BadValue), which Xlib's own handler makes
// fatal: so errors are let pass while the clients are read, and a client
// gone has no resources counted.
int letPass(Display* /*display*/, XErrorEvent* /*error*/) {
    return 0;
}

}  // namespace

std::vector<XClient> xClients(Display* display) {
    XSync(display, False);
    const XErrorHandler previous = XSetErrorHandler(letPass);
    const std::map<XID, int> pids = clientPids(display);
    int count = 0;
    XResClient* listed = nullptr;
    std::vector<XClient> clients;
    if (XResQueryClients(display, &count, &listed) != 0) {
        for (int i = 0; i < count; ++i) {
            XClient client;
            client.base = listed[i].resource_base;
            const auto pid = pids.find(client.base);
            if (pid != pids.end()) client.pid = pid->second;
            client.resources = resourcesOf(display, client.base);
            clients.push_back(client);
        }
        XFree(listed);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return clients;
}
