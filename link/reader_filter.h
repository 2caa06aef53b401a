#pragma once

#include <string>

namespace mv4700 {

// Which enumerated devices a search may take: every one, or only the reader a
// front end named by its node. The named reader is followed by its port chain
// once seen, so it is still found when it comes back on another node (its
// loader after the erase, its program after the update) and a neighbour on
// another port never is.
class ReaderFilter {
 public:
  void onlyPath(const std::string& path) {
    path_ = path;
    chain_.clear();
  }
  // Shown every enumerated device before admits() is asked about it.
  void learn(const std::string& path, const std::string& chain) {
    if (!path_.empty() && path == path_ && !chain.empty()) chain_ = chain;
  }
  bool admits(const std::string& path, const std::string& chain) const {
    if (path_.empty()) return true;
    return chain_.empty() ? path == path_ : chain == chain_;
  }

 private:
  std::string path_;
  std::string chain_;
};

}  // namespace mv4700
