/*
 * Begin wraps the options and reason in a token; end only destroys it.
 */
#include "PLProcessActivity.h"

std::unique_ptr<PLProcessActivity::Token> PLProcessActivity::beginActivity(
    quint64 options, const QString &reason)
{
    return std::make_unique<Token>(Token {options, reason});
}

void PLProcessActivity::endActivity(std::unique_ptr<Token> token)
{
    token.reset();
}
