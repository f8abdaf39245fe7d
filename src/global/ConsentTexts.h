#pragma once
// The five texts of the consent dialog by language code ("EN", "FR", ... "CR"): each dictionary
// holds the same 14 codes.

#include <map>
#include <string>

using ConsentDictionary = std::map<std::string, std::string>;

class ConsentTexts {
public:
    // Dialog title by code.
    [[nodiscard]] static ConsentDictionary Welcome();
    // Dialog body by code.
    [[nodiscard]] static ConsentDictionary ToContinuePlaying();
    // Accept button label by code.
    [[nodiscard]] static ConsentDictionary Accept();
    // Text naming the terms of service, by code.
    [[nodiscard]] static ConsentDictionary TermsOfService();
    // Text naming the privacy policy, by code.
    [[nodiscard]] static ConsentDictionary PrivacyPolicy();
};
