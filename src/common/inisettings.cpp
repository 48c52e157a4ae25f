#include "inisettings.h"

#include "dirhelpers.h"

#include <cerrno>

namespace {

// A settings file is a few kilobytes; one this large is no settings file of ours.
constexpr size_t kMaxSettingsBytes = 16u << 20;

} // namespace

IniSettings *IniSettings::instance()
{
    static IniSettings *store = new IniSettings;
    return store;
}

bool IniSettings::load(const std::string &directory, const std::string &file, const std::string &doc)
{
    if (docs_.count(doc) != 0)
        return false;
    auto d = std::make_unique<IniDocument>();
    d->path = directory + "/" + file;
    d->ini.SetUnicode(true);
    d->ini.SetSpaces(true);
    std::string text;
    if (!read_file_bounded(d->path, kMaxSettingsBytes + 1, text))
        d->readError = errno != 0 ? errno : EIO;
    else if (text.size() > kMaxSettingsBytes)
        d->readError = EFBIG;
    else if (d->ini.LoadData(text.data(), text.size()) < 0)
        d->readError = EINVAL;
    else
        d->read = true;
    if (!d->read)
        d->ini.Reset();
    const bool read = d->read;
    docs_.emplace(doc, std::move(d));
    return read;
}

void IniSettings::unload(const std::string &doc)
{
    docs_.erase(doc);
}

std::string IniSettings::get_value(const std::string &section, const std::string &key,
                                   const std::string &def, const std::string &doc) const
{
    const auto it = docs_.find(doc);
    if (it == docs_.end())
        return def;
    const char *v = it->second->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return v != nullptr ? std::string(v) : def;
}

bool IniSettings::set_value(const std::string &section, const std::string &key,
                            const std::string &value, const std::string &doc)
{
    const auto it = docs_.find(doc);
    if (it == docs_.end())
        return false;
    IniDocument &d = *it->second;
    d.ini.SetValue(section.c_str(), key.c_str(), value.c_str());
    int error = save_error(doc);
    if (error == 0) {
        std::string text;
        if (d.ini.Save(text, true) < 0)
            error = ENOMEM;
        else if (!write_file_replace(d.path, text.data(), text.size()))
            error = errno != 0 ? errno : EIO;
    }
    if (error == 0)
        return true;
    if (onFailure_)
        onFailure_(d.path, error);
    return false;
}

std::string IniSettings::path(const std::string &doc) const
{
    const auto it = docs_.find(doc);
    return it == docs_.end() ? std::string() : it->second->path;
}

int IniSettings::save_error(const std::string &doc) const
{
    const auto it = docs_.find(doc);
    if (it == docs_.end())
        return ENOENT;
    const IniDocument &d = *it->second;
    // Said the way a save would fail: a folder in the file's place, a read-only file or folder;
    // a file that is simply unreadable says why it could not be read.
    const int refused = replace_write_error(d.path);
    if (refused != 0)
        return refused;
    return d.read ? 0 : d.readError;
}

SettingsFailureHandler IniSettings::set_failure_handler(SettingsFailureHandler handler)
{
    SettingsFailureHandler old = std::move(onFailure_);
    onFailure_ = std::move(handler);
    return old;
}
