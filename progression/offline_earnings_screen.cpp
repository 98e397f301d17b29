#include "progression/offline_earnings_screen.hpp"
