#include "core/clean/DesktopCleanSink.h"

namespace sweepora {

DesktopCleanSink::DesktopCleanSink(FileManager& fileManager, SystemLog& log) : fileManager_(fileManager), log_(log)
{
    setAdultWords(nullptr);
}

void DesktopCleanSink::setAdultWords(std::shared_ptr<const WordList> words)
{
    auto removal = std::make_unique<HistoryRemoval>(std::move(words), fileManager_, log_);
    keepLayer_.reset();
    sink_ = std::make_unique<FileCleanSink>(fileManager_, *removal);
    removal_ = std::move(removal);
}

KeepListCleanSink& DesktopCleanSink::clean()
{
    if (!keepLayer_)
        keepLayer_ = std::make_unique<KeepListCleanSink>(*sink_, fileManager_, keepList_ ? keepList_->get() : KeepList(),
                                                         CleanMode::Apply);
    return *keepLayer_;
}

std::vector<NotCleaned> DesktopCleanSink::takeNotCleaned()
{
    std::vector<NotCleaned> stayed = keepLayer_ ? keepLayer_->takeNotCleaned() : sink_->takeNotCleaned();
    keepLayer_.reset();
    return stayed;
}

} // namespace sweepora
