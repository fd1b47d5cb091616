// What a TesselViewControllerRef stands for: the engine and its view.
#pragma once

#include <memory>

#include "engine.h"
#include "tessel/tessel_engine.h"
#include "view.h"

struct TesselViewController_ {
  std::unique_ptr<tessel::internal::Engine> engine;
  std::unique_ptr<tessel::internal::View> view;
};
