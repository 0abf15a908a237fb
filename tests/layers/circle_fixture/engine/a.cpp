#include "engine/a.h"

#include "engine/b.h"
