// A file of the control that includes the Qt back end: it must not compile.
#include <monthweave/Monthweave.h>
#include <monthweave/qt/QtWindowHost.h>
