#include "pasoinversion.h"
