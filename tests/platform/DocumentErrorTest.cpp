/*
 * Pins texts, numeric codes and the domain string of DocumentError values, read through the free
 * functions and through a DocumentFailure that wraps one value.
 */
#include "platform/DocumentError.h"

#include <gtest/gtest.h>

TEST(DocumentError, DescriptionsAndCodes)
{
    EXPECT_EQ(localizedDescription(DocumentError::GenericError), "Something went wrong");
    EXPECT_EQ(localizedDescription(DocumentError::FileIsNotADirectory),
        "The file opened needs to be a folder, please check your file for issues and try again.");
    EXPECT_EQ(localizedDescription(DocumentError::ReadOnlyFile),
        "This file was stored as readonly it can not be opened to modify.");
    // Reordering or renumbering the enumeration fails here: Cancelled has to stay 1 and
    // FileIsNotADirectory 13.
    EXPECT_EQ(errorCode(DocumentError::Cancelled), 1);
    EXPECT_EQ(errorCode(DocumentError::FileIsNotADirectory), 13);
    EXPECT_EQ(errorDomain(DocumentError::Cancelled), "Quorlane.DocumentError");

    const DocumentFailure failure(DocumentError::Cancelled);
    EXPECT_EQ(failure.code(), DocumentError::Cancelled);
    EXPECT_EQ(failure.localizedDescription(), "The action was cancelled by the user");
}
