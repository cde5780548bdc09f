#include "book/NewBookFile.h"

#include "book/BookError.h"
#include "files/Failure.h"

namespace book {

NewBookFile::NewBookFile(const std::filesystem::path& book) : book_(book), file_(open(book)) {}

files::TemporaryFile NewBookFile::open(const std::filesystem::path& book) {
    try {
        return files::TemporaryFile(book);
    } catch (const files::Failure& failure) {
        throw BookError::fromFailure(book, failure);
    }
}

void NewBookFile::publish() {
    try {
        file_.publish();
    } catch (const files::Failure& failure) {
        throw BookError::fromFailure(book_, failure);
    }
}

}  // namespace book
