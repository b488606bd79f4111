// The screen, window and input library that both programs link.
#pragma once

#include "screen/cells.h"
#include "screen/datetime.h"
#include "screen/format.h"
#include "screen/keys.h"
#include "screen/popup.h"
#include "screen/video.h"
