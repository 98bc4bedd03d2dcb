// The text-mode window and menu library, all of it.
#pragma once
#include "textui/input.h"
#include "textui/menu.h"
#include "textui/screen.h"
#include "textui/window.h"
