#pragma once

// The whole ribbon kit.
#include "report/ribbon/commandbar.h"
#include "report/ribbon/commandbars.h"
#include "report/ribbon/control.h"
#include "report/ribbon/gallery.h"
#include "report/ribbon/iconstore.h"
#include "report/ribbon/ribbonbar.h"
#include "report/ribbon/statusbar.h"
