// A file of the control that includes test support: it must not compile.
#include <monthweave/Monthweave.h>
#include <monthweave/testing/HeadlessHost.h>
