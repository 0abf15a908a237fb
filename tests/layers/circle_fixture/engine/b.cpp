#include "engine/b.h"

#include "engine/a.h"
