#pragma once
#include <state/GameManager.h>
