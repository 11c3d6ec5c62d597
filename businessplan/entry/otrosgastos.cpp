#include "otrosgastos.h"
