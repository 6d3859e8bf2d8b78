#pragma once
// Everything about menus in one include.

#include "platform/vcl/MainMenu.h"
#include "platform/vcl/Menu.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/PopupMenu.h"
#include "platform/vcl/ShortCut.h"
