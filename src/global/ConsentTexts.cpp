// The consent dialog in the 14 languages the publisher asks for. The wording is the publisher's and goes
// to the player unchanged (the Spanish and Portuguese bodies end with a full stop, the others do not).

#include "global/ConsentTexts.h"

// Each call builds a fresh map, so a caller owns its copy and one that reads many texts does
// better to keep the result. The keys are not ISO 639-1 codes throughout: Greek is under "GR",
// Czech under "CZ" and Croatian under "CR", where the standard has el, cs and hr. A lookup with
// "EL" or "en" finds nothing, as std::map compares the exact characters.
ConsentDictionary ConsentTexts::Welcome() {
    // A code listed twice would still compile: std::map keeps the first entry and silently drops
    // the later one. The order of the lines has no effect, since iteration goes by key, from BG to
    // RO.
    return {
        {"EN", "Welcome!"},       {"FR", "Bienvenue!"},  {"DE", "Herzlich willkommen!"}, {"ES", "¡Bienvenido!"},
        {"IT", "Benvenuto!"},     {"NL", "Welkom!"},     {"PT", "Bem vinda!"},           {"PL", "Witamy!"},
        {"GR", "Καλώς ορίσατε!"}, {"HU", "Üdvözöljük!"}, {"BG", "Добре дошли!"},         {"RO", "Bine ati venit!"},
        {"CZ", "Vítejte!"},       {"CR", "Dobrodošli!"},
    };
}

// Each body is two adjacent literals that the compiler joins with nothing between them, so the
// space before the first half's closing quote must stay: without it EN would read "haveread our
// Privacy Policy".
ConsentDictionary ConsentTexts::ToContinuePlaying() {
    return {
        {"EN", "To continue playing, you need to confirm that you agree to our Terms of Service and have "
               "read our Privacy Policy"},
        {"FR", "Pour continuer à jouer, vous devez confirmer que vous acceptez nos conditions "
               "d'utilisation et que vous avez lu notre politique de confidentialité"},
        {"DE", "Um weiter spielen zu können, müssen Sie bestätigen, dass Sie unseren Nutzungsbedingungen "
               "zustimmen und unsere Datenschutzrichtlinie gelesen haben"},
        {"ES", "Para continuar jugando, debe confirmar que acepta nuestros Términos de Servicio y que ha "
               "leído nuestra Política de Privacidad."},
        {"IT", "Per continuare a giocare, è necessario confermare l'accettazione dei nostri Termini di "
               "servizio e aver letto la nostra Informativa sulla privacy"},
        {"NL", "Om door te spelen, moet je bevestigen dat je akkoord gaat met onze Servicevoorwaarden en "
               "ons Privacybeleid hebt gelezen"},
        {"PT", "Para continuar jogando, você precisa confirmar que concorda com nossos Termos de Serviço e "
               "leu nossa Política de Privacidade."},
        {"PL", "Aby kontynuować grę, musisz potwierdzić, że akceptujesz nasze Warunki korzystania z usługi "
               "i zapoznasz się z naszą Polityką prywatności"},
        {"GR", "Για να συνεχίσετε να παίζετε, πρέπει να επιβεβαιώσετε ότι συμφωνείτε με τους Όρους Παροχής "
               "Υπηρεσιών και να διαβάσετε την Πολιτική Προστασίας Προσωπικών Δεδομένων"},
        {"HU", "A játék folytatásához meg kell erősítenie, hogy elfogadja az Általános Szerződési "
               "Feltételeinket, és elolvasta adatvédelmi szabályzatunkat"},
        {"BG", "За да продължите да играете, трябва да потвърдите, че сте съгласни с Общите ни условия и "
               "сте прочели нашата Декларация за поверителност"},
        {"RO", "Pentru a continua să jucați, trebuie să confirmați că sunteți de acord cu Termenii și "
               "condițiile și că ați citit Politica noastră de confidențialitate"},
        {"CZ", "Chcete-li pokračovat v přehrávání, musíte potvrdit souhlas s našimi smluvními podmínkami a "
               "přečíst si naše zásady ochrany osobních údajů"},
        {"CR", "Da biste nastavili reprodukciju, morate potvrditi prihvaćanje naših Uvjeta pružanja usluge "
               "i pročitajte naše Pravila o privatnosti"},
    };
}

// A new language needs an entry here and in the other four dictionaries. Nothing ties their keys
// together at compile time, so a forgotten code shows only at lookup, where find gives end() and
// at throws.
ConsentDictionary ConsentTexts::Accept() {
    return {
        {"EN", "Accept"},     {"FR", "Accepter"},  {"DE", "Akzeptieren"}, {"ES", "Aceptar"},  {"IT", "Accetta"},
        {"NL", "Accepteren"}, {"PT", "Aceitar"},   {"PL", "Akceptuj"},    {"GR", "Αποδοχή"},  {"HU", "Elfogadás"},
        {"BG", "Приемане"},   {"RO", "Acceptați"}, {"CZ", "Přijmout"},    {"CR", "Prihvati"},
    };
}

// Do not search the ToContinuePlaying body for these labels: EN matches word for word, but ES has
// "Términos de Servicio" there against "Términos de servicio" here.
ConsentDictionary ConsentTexts::TermsOfService() {
    return {
        {"EN", "Terms of Service"},        {"FR", "Conditions d'utilisation"}, {"DE", "Nutzungsbedingungen"},
        {"ES", "Términos de servicio"},    {"IT", "Termini di servizio"},      {"NL", "Servicevoorwaarden"},
        {"PT", "Termos de serviço"},       {"PL", "Warunki usługi"},           {"GR", "Όροι χρήσης"},
        {"HU", "Szolgáltatás feltételei"}, {"BG", "Условия за ползване"},      {"RO", "Termenii serviciului"},
        {"CZ", "Smluvní podmínky"},        {"CR", "Uvjeti pružanja usluge"},
    };
}

// The wording is independent of the body here too: DE says "Datenschutzrichtlinie" there and
// "Datenschutz-Bestimmungen" here, so a change to one must be weighed for the other.
ConsentDictionary ConsentTexts::PrivacyPolicy() {
    return {
        {"EN", "Privacy Policy"},
        {"FR", "Politique de confidentialité"},
        {"DE", "Datenschutz-Bestimmungen"},
        {"ES", "Política de privacidad"},
        {"IT", "Politica sulla riservatezza"},
        {"NL", "Privacybeleid"},
        {"PT", "Política de Privacidade"},
        {"PL", "Polityka prywatności"},
        {"GR", "Πολιτική Απορρήτου"},
        {"HU", "Adatvédelmi irányelvek"},
        {"BG", "Правила за поверителност"},
        {"RO", "Politica de confidentialitate"},
        {"CZ", "Zásady ochrany osobních údajů"},
        {"CR", "Pravila o privatnosti"},
    };
}
