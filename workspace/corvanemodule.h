#pragma once

// The workspace's module: the report-variable procedures live in common
// (common/reportvariables.h, over the store's interface); the tax form 201
// generator and the report-text helpers here.
#include "common/reportvariables.h"
#include "workspace/modelo201.h"
#include "workspace/textoinforme.h"
