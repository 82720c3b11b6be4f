// Common controls: the progress bar's style that the templates use.
#pragma once

#define PBS_SMOOTH 0x01u
