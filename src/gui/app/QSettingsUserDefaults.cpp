#include "gui/app/QSettingsUserDefaults.h"

#include "core/system/SettingsFile.h"

namespace sweepora::gui {

namespace {

QString keyOf(const std::string& key)
{
    return QString::fromStdString(key);
}

} // namespace

QSettingsUserDefaults::QSettingsUserDefaults()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, "co.quillmere", "Sweepora")
{
}

std::optional<bool> QSettingsUserDefaults::boolForKey(const std::string& key)
{
    const QVariant value = settings_.value(keyOf(key));
    if (!value.isValid())
        return std::nullopt;
    // Booleans are stored as numbers on the platform; accept either form.
    if (value.canConvert<bool>())
        return value.toBool();
    return std::nullopt;
}

void QSettingsUserDefaults::setBool(const std::string& key, bool value)
{
    settings_.setValue(keyOf(key), value);
}

std::optional<std::string> QSettingsUserDefaults::dataForKey(const std::string& key)
{
    const QVariant value = settings_.value(keyOf(key));
    if (!value.isValid())
        return std::nullopt;
    const QByteArray bytes = value.toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void QSettingsUserDefaults::setData(const std::string& key, const std::string& value)
{
    settings_.setValue(keyOf(key), QByteArray(value.data(), static_cast<qsizetype>(value.size())));
}

std::vector<std::string> QSettingsUserDefaults::stringListForKey(const std::string& key)
{
    std::vector<std::string> out;
    for (const QString& text : settings_.value(keyOf(key)).toStringList())
        out.push_back(text.toStdString());
    return out;
}

void QSettingsUserDefaults::setStringList(const std::string& key, const std::vector<std::string>& value)
{
    QStringList list;
    for (const auto& text : value)
        list.push_back(QString::fromStdString(text));
    settings_.setValue(keyOf(key), list);
}

StoredStringList QSettingsUserDefaults::readStringList(const std::string& key)
{
    // Top-level keys are the file's "[General]" section, which is what SettingsFile reads.
    settings_.sync();
    return SettingsFile(settings_.fileName().toStdString()).readStringList(key);
}

void QSettingsUserDefaults::removeObjectForKey(const std::string& key)
{
    settings_.remove(keyOf(key));
}

void QSettingsUserDefaults::synchronize()
{
    settings_.sync();
}

} // namespace sweepora::gui
