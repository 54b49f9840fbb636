#include "core/clean/DesktopCleanSink.h"

namespace sweepora {

DesktopCleanSink::DesktopCleanSink(FileManager& fileManager, SystemLog& log) : fileManager_(fileManager), log_(log)
{
    setAdultWords(nullptr);
}

void DesktopCleanSink::setAdultWords(std::shared_ptr<const WordList> words)
{
    words_ = words;
    auto removal = std::make_unique<HistoryRemoval>(std::move(words), fileManager_, log_);
    removal->volume = volume_;
    if (removal_)
        removal->matchedAddress = std::move(removal_->matchedAddress);
    keepLayer_.reset();
    sink_ = std::make_unique<FileCleanSink>(fileManager_, *removal);
    removal_ = std::move(removal);
}

void DesktopCleanSink::setVolume(const Volume& volume)
{
    volume_ = volume;
    removal_->volume = volume;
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
    removal_->matchedAddress = nullptr;
    return stayed;
}

void DesktopCleanSink::tellMatchesOfThisClean(std::function<void(const Browser&, std::string_view)> listener)
{
    removal_->matchedAddress = std::move(listener);
}

} // namespace sweepora
