#pragma once
// The project's exception base class. Structural and input errors are raised as
// ERavError (or a class derived from it) carrying the message text to show.

#include <QString>
#include <stdexcept>

class ERavError : public std::runtime_error {
public:
    explicit ERavError(const QString &message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString &Message() const noexcept { return FMessage; }

private:
    QString FMessage;
};

// An error while reading or writing a file; the message names the file and the place.
class EFileError : public ERavError {
public:
    using ERavError::ERavError;
};

// A value that does not convert, a field misused, a definition that does not hold.
class EFieldError : public ERavError {
public:
    using ERavError::ERavError;
};
