// A panel that reads the graph builders' shared state instead of asking the session.
#pragma once

#include "capture/capturecontext.h"
