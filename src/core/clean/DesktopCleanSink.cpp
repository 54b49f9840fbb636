#include "core/clean/DesktopCleanSink.h"

namespace sweepora {

DesktopCleanSink::DesktopCleanSink(FileManager& fileManager, SystemLog& log) : fileManager_(fileManager), log_(log)
{
    setAdultWords(nullptr);
}

void DesktopCleanSink::setAdultWords(std::shared_ptr<const WordList> words)
{
    auto removal = std::make_unique<HistoryRemoval>(std::move(words), fileManager_, log_);
    sink_ = std::make_unique<FileCleanSink>(fileManager_, *removal);
    removal_ = std::move(removal);
}

} // namespace sweepora
