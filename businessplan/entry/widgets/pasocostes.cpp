#include "pasocostes.h"
