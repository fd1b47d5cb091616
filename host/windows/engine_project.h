#pragma once

#include <string>
#include <vector>

// What the UI engine is started with.
struct EngineProject {
  // Points the three paths into dataDirectory, the folder that the delivered
  // layout keeps beside the executable.
  explicit EngineProject(const std::wstring& dataDirectory)
      : assetsPath(dataDirectory + L"\\tessel_assets"),
        icuDataPath(dataDirectory + L"\\icudtl.dat"),
        applicationLibraryPath(dataDirectory + L"\\app.so") {}

  std::wstring assetsPath;
  std::wstring icuDataPath;
  std::wstring applicationLibraryPath;
  // Empty selects the application's default entry.
  std::string entryPointName;
  // UTF-8, in order.
  std::vector<std::string> entryArguments;
};
