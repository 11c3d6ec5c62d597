#include "entradaplan.h"
