// A file of the platform core that includes the Qt back end: it must not compile.
#include <monthweave/qt/RasterCanvas.h>
