// A file of the platform core that stays in its layer.
#include <monthweave/Backend.h>
#include <monthweave/Graphics.h>
