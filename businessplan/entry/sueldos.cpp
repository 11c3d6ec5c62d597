#include "sueldos.h"
