// The web page: the page sizes its canvas in CSS pixels and gives it the
// screen's own pixels itself, so the program asks for the logical size.
#include "shell/desktop.h"
#include "shell/view.h"

int firstWindowSide(int /*argc*/, const char* const* /*argv*/) {
    return logicalWindowSide;
}
