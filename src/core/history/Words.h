#pragma once
// The words the history removal matches addresses against: each one stands for the LIKE
// pattern "%" + word + "%". Where they come from (the adult word list) is adult/WordList.h.

#include <string>
#include <vector>

namespace sweepora {

using WordList = std::vector<std::string>;

} // namespace sweepora
