// The X server's clients as the X-Resource extension (1.2) counts them: each
// client's process and the resources of the kinds a saver's requests make.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <string>
#include <vector>

// The resource types that the saver's own requests make.
extern const char* const resourceTypes[4];

struct XClient {
    XID base = 0;  // the first of the client's resource ids; 0 is the server's own
    int pid = -1;  // the process that opened the connection; -1 where the server knows none
    // Each of resourceTypes by its name; empty when they could not be read.
    std::map<std::string, unsigned> resources;
};

// Every client of the server, in the server's order; empty when X-Resource
// does not answer.
std::vector<XClient> xClients(Display* display);
