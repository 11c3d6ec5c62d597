#include "introducirdatosfrm1.h"
