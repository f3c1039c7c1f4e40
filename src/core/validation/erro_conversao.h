#pragma once
// The identifier checks pass on one failure, a text that should be a whole number and is not; the
// field validator catches it and reports the field as not validated. Defined once, with the readings
// of numbers and dates, in util/erro_conversao.h.

#include "util/erro_conversao.h"
