// A file of the platform core that includes Qt: it must not compile.
#include <QImage>
